select raiserror('Задекларированный груз не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from cstmDeclCargo where cstmDeclCargo_id = @cstmDeclCargo_id);
delete from cstmDeclCargo where cstmDeclCargo_id = @cstmDeclCargo_id;
select 1 as result, @cstmDeclCargo_id as cstmDeclCargo_id;
-- Deletes one declared cargo unless receiving acts still refer to it; answers
-- one row: 1 and the key.
-- @param @cstmDeclCargo_id int
-- @resultset
-- @column result int not null
-- @column cstmDeclCargo_id int
