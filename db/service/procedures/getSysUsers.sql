-- The server's log-in names. Administrators only.
-- @resultset
-- @column sysUserName nvarchar(128) not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select login_name as sysUserName from qvLogins order by login_name;
