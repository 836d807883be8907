-- Deletes one service line; answers one row: 1 and the line's key.
-- @param @agrService_id int
-- @resultset
-- @column result int not null
-- @column agrService_id int
select raiserror('Услуга договора не найдена: возможно, ее удалил другой пользователь.')
where not exists (select 1 from cmrAgrService where agrService_id = @agrService_id);
delete from cmrAgrService where agrService_id = @agrService_id;
select 1 as result, @agrService_id as agrService_id;
