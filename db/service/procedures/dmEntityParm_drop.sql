-- Removes a parameter of an entity with the folder columns that show it.
-- Administrators only.
-- @param @parm_id int
-- @resultset
-- @column result int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Параметр не найден.')
where not exists (select 1 from qvEntityParms where parm_id = @parm_id);
select raiserror('Параметр участвует в связях сущностей.')
where exists (select 1 from qvRelationParms where masterParm_code = @parm_id or detailParm_code = @parm_id);
delete from qvFolderColumns where parm_code = @parm_id;
delete from qvEntityParms where parm_id = @parm_id;
select 1 as result;
