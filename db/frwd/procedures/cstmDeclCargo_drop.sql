select raiserror('Задекларированный груз не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from cstmDeclCargo where cstmDeclCargo_id = @cstmDeclCargo_id);
select raiserror('Товар декларации нельзя удалить: он указан в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id and i.cstmDeclCargo_code = @cstmDeclCargo_id)
order by a.recAct_number
limit 1;
delete from cstmDeclCargo where cstmDeclCargo_id = @cstmDeclCargo_id;
select 1 as result, @cstmDeclCargo_id as cstmDeclCargo_id;
-- Deletes one declared cargo unless receiving acts still refer to it; answers
-- one row: 1 and the key.
-- @param @cstmDeclCargo_id int
-- @resultset
-- @column result int not null
-- @column cstmDeclCargo_id int
