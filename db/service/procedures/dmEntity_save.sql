-- Adds (no @entity_id) or changes an entity; answers its key. Administrators only.
-- @param @entity_id int
-- @param @ec_code int
-- @param @defaultFilter int
-- @param @dataDescr nvarchar(255)
-- @param @owner nvarchar(128)
-- @param @entType nvarchar(4)
-- @param @entName nvarchar(255)
-- @param @entTitle nvarchar(255)
-- @param @entDescr nvarchar(255)
-- @param @entDLL nvarchar(255)
-- @param @entGUID nvarchar(38)
-- @resultset
-- @column entity_id int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Источник данных не найден.')
where @ec_code is null or not exists (select 1 from qvEntityCatalogs where ec_id = @ec_code);
select raiserror('Сущность не найдена.')
where @entity_id is not null and not exists (select 1 from qvEntities where entity_id = @entity_id);
update qvEntities
set ecName = (select ecName from qvEntityCatalogs where ec_id = @ec_code), defaultFilter = @defaultFilter,
    dataDescr = @dataDescr, owner = @owner, entType = @entType, entName = @entName, entTitle = @entTitle,
    entDescr = @entDescr, entDLL = @entDLL, entGUID = @entGUID
where entity_id = @entity_id;
insert into qvEntities (ecName, defaultFilter, dataDescr, owner, entType, entName, entTitle, entDescr, entDLL, entGUID)
select (select ecName from qvEntityCatalogs where ec_id = @ec_code), @defaultFilter, @dataDescr, @owner, @entType,
       @entName, @entTitle, @entDescr, @entDLL, @entGUID
where @entity_id is null;
select case when @entity_id is null then last_insert_rowid() else @entity_id end as entity_id;
