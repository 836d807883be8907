-- Adds (no @gid) or changes a group; answers its key. Administrators only.
-- @param @gid int
-- @param @engDescr nvarchar(255)
-- @param @rusDescr nvarchar(255)
-- @param @prnLabel nvarchar(255)
-- @resultset
-- @column gid int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Группа не найдена.')
where @gid is not null and not exists (select 1 from qvGroups where gid = @gid);
update qvGroups set engDescr = @engDescr, rusDescr = @rusDescr, prnLabel = @prnLabel where gid = @gid;
insert into qvGroups (engDescr, rusDescr, prnLabel)
select @engDescr, @rusDescr, @prnLabel where @gid is null;
select case when @gid is null then last_insert_rowid() else @gid end as gid;
