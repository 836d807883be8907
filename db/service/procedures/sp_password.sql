-- Changes a login's password: the old one must match. The login defaults to
-- the caller's own; only hashes are read and written. The new password is
-- taken longer than a log-in's password may be so that it is refused whole,
-- never cut to a password its owner did not type.
-- @param @old nvarchar(4000)
-- @param @new nvarchar(4000)
-- @param @loginame nvarchar(128)
select raiserror('Новый пароль не задан.', 15118)
where @new is null or @new = '';
select raiserror('Пароль не может быть длиннее 128 символов.', 15118)
where length(@new) > 128;
select raiserror('Не удалось изменить пароль входа "' || coalesce(@loginame, suser_sname())
                 || '": он не существует или старый пароль неверен.', 15151)
where not exists (
    select 1 from qvLogins
    where login_name = coalesce(@loginame, suser_sname()) and qv_password_verify(pwd_hash, @old));
update qvLogins set pwd_hash = qv_password_hash(@new)
where login_name = coalesce(@loginame, suser_sname());
