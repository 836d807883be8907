-- Removes a group that has no users, with its variables and its folder tree.
-- Administrators only.
-- @param @gid int
-- @resultset
-- @column result int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Группа не найдена.')
where not exists (select 1 from qvGroups where gid = @gid);
select raiserror('В группе есть пользователи: сначала переведите их в другую группу.')
where exists (select 1 from qvUsers where gid = @gid);
delete from qvFolderColumns where folder_code in (select folder_id from qvFolders where gid = @gid);
delete from qvFolders where gid = @gid;
delete from qvUVariables where ucode = @gid;
delete from qvAdminGroups where gid = @gid;
delete from qvGroups where gid = @gid;
select 1 as result;
