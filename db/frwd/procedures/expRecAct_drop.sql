-- Deletes a receiving act with its cargo items; answers 1.
-- @param @recAct_id int
-- @resultset
-- @column result int not null
select raiserror('Приемный акт не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expRecAct where recAct_id = @recAct_id);
delete from expRaItem where recAct_code = @recAct_id;
delete from expRecAct where recAct_id = @recAct_id;
select 1 as result;
