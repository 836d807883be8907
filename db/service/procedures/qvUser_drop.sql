-- Removes a user with his own folders (his group's stay) and his log-in, which
-- lives only as long as a user names it: its sessions are refused from then on.
-- Administrators only; the last member of the administrators' groups stays.
-- @param @uid int
-- @resultset
-- @column result int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Пользователь не найден.')
where not exists (select 1 from qvUsers where uid = @uid);
select raiserror('Нельзя удалить последнего администратора: после этого никто не сможет управлять пользователями '
    || 'и группами. Сначала назначьте администратором другого пользователя.')
where exists (select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.uid = @uid)
  and not exists (select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.uid <> @uid);
delete from qvFolderColumns where folder_code in (select folder_id from qvFolders where uid = @uid);
delete from qvFolders where uid = @uid;
delete from qvUsers where uid = @uid;
delete from qvLogins where not exists (select 1 from qvUsers u where u.srvName = qvLogins.login_name);
select 1 as result;
