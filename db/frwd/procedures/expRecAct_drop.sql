-- Deletes a receiving act with its cargo items; answers 1.
-- @param @recAct_id int
-- @resultset
-- @column result int not null
select raiserror('Приемный акт не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expRecAct where recAct_id = @recAct_id);
select raiserror('Приемный акт нельзя удалить: его груз включен в поручение № ' || ifnull(o.loadOrder_number, '') || '.')
from expLoadOrder o
where exists (select 1 from expLoadOrderItem li join expRaItem i on i.raItem_id = li.raItem_code
              where li.loadOrder_code = o.loadOrder_id and i.recAct_code = @recAct_id)
order by o.loadOrder_number
limit 1;
delete from expRaItem where recAct_code = @recAct_id;
delete from expRecAct where recAct_id = @recAct_id;
select 1 as result;
