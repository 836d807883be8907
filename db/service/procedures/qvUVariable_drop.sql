-- Removes a group variable. Administrators only.
-- @param @variable_id int
-- @resultset
-- @column result int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Переменная не найдена.')
where not exists (select 1 from qvUVariables where variable_id = @variable_id);
delete from qvUVariables where variable_id = @variable_id;
select 1 as result;
