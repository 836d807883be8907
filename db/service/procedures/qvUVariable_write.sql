-- Adds (no @variable_id) or changes a group variable; answers its key.
-- Administrators only.
-- @param @variable_id int
-- @param @ucode int
-- @param @varName nvarchar(60)
-- @param @varDescr nvarchar(255)
-- @param @varValue ntext
-- @resultset
-- @column variable_id int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Группа не найдена.')
where @ucode is null or not exists (select 1 from qvGroups where gid = @ucode);
select raiserror('Не задано имя переменной.')
where @varName is null or trim(@varName) = '';
select raiserror('Переменная не найдена.')
where @variable_id is not null and not exists (select 1 from qvUVariables where variable_id = @variable_id);
update qvUVariables set ucode = @ucode, varName = @varName, varDescr = @varDescr, varValue = @varValue
where variable_id = @variable_id;
insert into qvUVariables (ucode, varName, varDescr, varValue, varType_code, uVarPerm)
select @ucode, @varName, @varDescr, @varValue, 1, 1 where @variable_id is null;
select case when @variable_id is null then last_insert_rowid() else @variable_id end as variable_id;
