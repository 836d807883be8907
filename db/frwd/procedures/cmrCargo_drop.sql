-- Deletes the cargo unless contract lines refer to it; answers 1.
-- @param @comerCargo_id int
-- @resultset
-- @column result int not null
select raiserror('Груз не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from cmrCargo where comerCargo_id = @comerCargo_id);
select raiserror('Груз нельзя удалить: он указан в услугах договоров.')
where exists (select 1 from cmrAgrService where comerCargo_code = @comerCargo_id);
delete from cmrCargo where comerCargo_id = @comerCargo_id;
select 1 as result;
