-- Changes a login's password; only hashes are read and written. The new
-- password is taken longer than a log-in's password may be so that it is
-- refused whole, never cut to a password its owner did not type.
-- Everyone changes his own log-in's password (the default) with the old one.
-- Another log-in's password is set only by a member of the administrators'
-- groups, and he may set any without the old one (@old = null): that reset
-- ends the log-in's sessions opened before it, his own asking one aside.
-- Given with the old password, a change leaves the sessions as they were.
-- @param @old nvarchar(4000)
-- @param @new nvarchar(4000)
-- @param @loginame nvarchar(128)
select raiserror('Новый пароль не задан.', 15118)
where @new is null or @new = '';
select raiserror('Пароль не может быть длиннее 128 символов.', 15118)
where length(@new) > 128;
-- Said alike whether the log-in exists or not, as the server says it.
select raiserror('Невозможно изменить пароль входа "' || @loginame
                 || '": он не существует или у вас нет прав. Пароль чужого входа задает только администратор.', 15151)
where @loginame is not null and not (@loginame = suser_sname() collate RU_CI)
  and not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Не удалось изменить пароль входа "' || coalesce(@loginame, suser_sname())
                 || '": он не существует или старый пароль неверен.', 15151)
where not exists (
    select 1 from qvLogins l
    where l.login_name = coalesce(@loginame, suser_sname())
      and exists (select 1 from qvUsers u where u.srvName = l.login_name)
      and ((@old is null
            and exists (select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid
                        where u.srvName = suser_sname()))
           or qv_password_verify(l.pwd_hash, @old)));
update qvLogins set pwd_hash = qv_password_hash(@new),
    login_epoch = login_epoch + case when @old is null then 1 else 0 end
where login_name = coalesce(@loginame, suser_sname());
