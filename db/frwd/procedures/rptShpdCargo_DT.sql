-- The declarations found in the shipped-cargo register with their weights; the
-- date is the one written in the number (office/ddmmyy/serial).
-- @resultset
-- @column cstmDocNumber nvarchar(23)
-- @column cstmDocDate datetime
-- @column sumGr decimal(15, 3)
-- @column sumNt decimal(15, 3)
select s.cstmDocNumber,
       case when s.cstmDocNumber like '%/______/%'
            then '20' || substr(s.cstmDocNumber, instr(s.cstmDocNumber, '/') + 5, 2) || '-'
                 || substr(s.cstmDocNumber, instr(s.cstmDocNumber, '/') + 3, 2) || '-'
                 || substr(s.cstmDocNumber, instr(s.cstmDocNumber, '/') + 1, 2) || ' 00:00:00'
       end as cstmDocDate,
       sum(ifnull(s.wghtGr, 0)) as sumGr, sum(ifnull(s.wghtNt, 0)) as sumNt
from shpdCargo s
where trim(ifnull(s.cstmDocNumber, '')) <> ''
group by s.cstmDocNumber
order by s.cstmDocNumber;
