-- The declarations found in the shipped-cargo register with their weights.
select s.cstmDocNumber, max(s.cstmDocDate) as cstmDocDate, sum(s.WghtGr) as sumGr, sum(s.WghtNt) as sumNt
from shpdCargo s
where trim(ifnull(s.cstmDocNumber, '')) <> ''
group by s.cstmDocNumber
order by s.cstmDocNumber;
