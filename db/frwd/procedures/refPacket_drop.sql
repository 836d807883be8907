select raiserror('Упаковка не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from refPacket where packet_id = @packet_id);
select raiserror('Упаковку нельзя удалить: она указана в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id
              and (i.packet_code = @packet_id or i.package_code = @packet_id))
order by a.recAct_number
limit 1;
select raiserror('Упаковку нельзя удалить: она указана в коносаменте № ' || ifnull(b.bllNumber, '') || '.')
from expBillOfLading b
where exists (select 1 from expBllGood g where g.bll_code = b.bll_id
              and (g.packet_code = @packet_id or g.package_code = @packet_id))
order by b.bllNumber
limit 1;
delete from refPacket where packet_id = @packet_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @packet_id int
-- @resultset
-- @column result int not null
