select raiserror('Место погрузки/выгрузки не найдено: возможно, его удалил другой пользователь.')
where not exists (select 1 from refDockPlace where dockPlace_id = @dockPlace_id);
select raiserror('Место погрузки/выгрузки нельзя удалить: оно указано в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.shippingPlace_code = @dockPlace_id
order by a.recAct_number
limit 1;
select raiserror('Место погрузки/выгрузки нельзя удалить: оно указано в инструкции № ' || ifnull(l.loadInst_number, '') || '.')
from expLoadInstruction l
where l.dischargePort_code = @dockPlace_id
order by l.loadInst_number
limit 1;
select raiserror('Место погрузки/выгрузки нельзя удалить: оно указано в поручении № ' || ifnull(o.loadOrder_number, '') || '.')
from expLoadOrder o
where o.dischargePort_code = @dockPlace_id or o.intermedPort_code = @dockPlace_id
order by o.loadOrder_number
limit 1;
select raiserror('Место погрузки/выгрузки нельзя удалить: оно указано в коносаменте № ' || ifnull(b.bllNumber, '') || '.')
from expBillOfLading b
where b.dischargePort_code = @dockPlace_id
order by b.bllNumber
limit 1;
delete from refDockPlace where dockPlace_id = @dockPlace_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @dockPlace_id int
-- @resultset
-- @column result int not null
