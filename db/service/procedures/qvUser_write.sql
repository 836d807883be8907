-- Adds (no @uid) or changes a user; answers the user's key. A user is also a
-- log-in, and a log-in lives as long as a user names it: a log-in name that
-- does not exist yet is created with the password given, which is kept only as
-- a hash (refused whole, never cut, when it is longer than a log-in's password
-- may be); a password given for the user's existing log-in is set as the
-- administrator's reset (its sessions opened before end); the log-in a user
-- leaves for another is removed, and its sessions with it. Administrators
-- only; the last member of the administrators' groups stays in one.
-- @param @uid int
-- @param @gid int
-- @param @srvName nvarchar(128)
-- @param @engDescr nvarchar(255)
-- @param @rusDescr nvarchar(255)
-- @param @prnLabel nvarchar(255)
-- @param @password nvarchar(4000)
-- @resultset
-- @column uid int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Пароль не может быть длиннее 128 символов.')
where length(@password) > 128;
select raiserror('Не задано системное имя пользователя.')
where @srvName is null or trim(@srvName) = '';
select raiserror('Не указана группа пользователя.')
where @gid is null or not exists (select 1 from qvGroups where gid = @gid);
select raiserror('Пользователь не найден.')
where @uid is not null and not exists (select 1 from qvUsers where uid = @uid);
select raiserror('Нельзя перевести последнего администратора в группу без прав администратора: '
    || 'после этого никто не сможет управлять пользователями и группами. Сначала назначьте администратором другого пользователя.')
where @uid is not null
  and exists (select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.uid = @uid)
  and not exists (select 1 from qvAdminGroups where gid = @gid)
  and not exists (select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.uid <> @uid);
select raiserror('Системное имя "' || @srvName || '" уже занято другим пользователем.')
where exists (select 1 from qvUsers where srvName = @srvName and uid is not coalesce(@uid, -1));
-- A log-in no user names (left behind in a catalog written before) is no
-- log-in: a user given its name gets a new one, never its old password.
delete from qvLogins where not exists (select 1 from qvUsers u where u.srvName = qvLogins.login_name);
select raiserror('Вход "' || @srvName || '" не существует: задайте пароль нового входа.')
where coalesce(@password, '') = '' and not exists (select 1 from qvLogins where login_name = @srvName);
update qvLogins set pwd_hash = qv_password_hash(@password), login_epoch = login_epoch + 1
where coalesce(@password, '') <> '' and login_name = @srvName;
insert into qvLogins (login_name, pwd_hash)
select @srvName, qv_password_hash(@password)
where coalesce(@password, '') <> '' and not exists (select 1 from qvLogins where login_name = @srvName);
update qvUsers set gid = @gid, srvName = @srvName, engDescr = @engDescr, rusDescr = @rusDescr, prnLabel = @prnLabel
where uid = @uid;
insert into qvUsers (gid, srvName, engDescr, rusDescr, prnLabel)
select @gid, @srvName, @engDescr, @rusDescr, @prnLabel
where @uid is null;
-- The log-in the user has left, when no other user names it.
delete from qvLogins where not exists (select 1 from qvUsers u where u.srvName = qvLogins.login_name);
select case when @uid is null then (select uid from qvUsers where srvName = @srvName) else @uid end as uid;
