-- Deletes one service line; answers one row: 1 and the line's key.
-- @param @agrService_id int
-- @resultset
-- @column result int not null
-- @column agrService_id int
select raiserror('Услуга договора не найдена: возможно, ее удалил другой пользователь.')
where not exists (select 1 from cmrAgrService where agrService_id = @agrService_id);
select raiserror('Услугу договора нельзя удалить: она указана в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id and i.agrService_code = @agrService_id)
order by a.recAct_number
limit 1;
delete from cmrAgrService where agrService_id = @agrService_id;
select 1 as result, @agrService_id as agrService_id;
