-- Stores a variable's value. Only a variable of the caller's own group can be
-- written: another group's variable is refused.
-- @param @variable_id int
-- @param @ucode int
-- @param @varValue ntext
-- @resultset
-- @column result int not null
-- @column variable_id int
select raiserror('Переменная пользователя не найдена или принадлежит другой группе.')
where not exists (
    select 1 from qvUVariables v
    join qvUsers u on u.gid = v.ucode and u.srvName = suser_sname()
    where v.variable_id = @variable_id and v.ucode = @ucode);
update qvUVariables set varValue = @varValue
where variable_id = @variable_id and ucode = @ucode;
select 1 as result, @variable_id as variable_id;
