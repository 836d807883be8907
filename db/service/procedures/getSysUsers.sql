-- The server's log-in names, each with its user (a log-in lives as long as a
-- user names it). Administrators only.
-- @resultset
-- @column sysUserName nvarchar(128) not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select l.login_name as sysUserName from qvLogins l
where exists (select 1 from qvUsers u where u.srvName = l.login_name)
order by l.login_name;
