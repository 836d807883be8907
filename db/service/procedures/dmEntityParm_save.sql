-- Adds (no @parm_id) or changes a parameter of an entity; answers its key.
-- Administrators only.
-- @param @parm_id int
-- @param @entity_code int
-- @param @parmType nvarchar(30)
-- @param @dataWidth int
-- @param @dataScale int
-- @param @parmName nvarchar(128)
-- @param @parmDescr nvarchar(255)
-- @param @specialSign int
-- @param @displayFormat nvarchar(60)
-- @param @colWidth int
-- @param @colOrder int
-- @param @titleAlign nchar(1)
-- @param @dataAlign nchar(1)
-- @param @titleOrientation nchar(1)
-- @param @titleText nvarchar(255)
-- @resultset
-- @column parm_id int not null
select raiserror('Недостаточно прав: изменять пользователей, группы, сущности и иконки могут только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select raiserror('Сущность не найдена.')
where @entity_code is null or not exists (select 1 from qvEntities where entity_id = @entity_code);
select raiserror('Не задано имя параметра.')
where @parmName is null or trim(@parmName) = '';
select raiserror('Параметр не найден.')
where @parm_id is not null and not exists (select 1 from qvEntityParms where parm_id = @parm_id);
update qvEntityParms
set entity_code = @entity_code, parmType = @parmType, dataWidth = @dataWidth, dataScale = @dataScale,
    parmName = @parmName, parmDescr = @parmDescr, specialSign = @specialSign, displayFormat = @displayFormat,
    colWidth = @colWidth, colOrder = @colOrder, titleAlign = @titleAlign, dataAlign = @dataAlign,
    titleOrientation = @titleOrientation, titleText = @titleText
where parm_id = @parm_id;
insert into qvEntityParms (entity_code, parmType, dataWidth, dataScale, parmName, parmDescr, specialSign,
                           displayFormat, colWidth, colOrder, titleAlign, dataAlign, titleOrientation, titleText)
select @entity_code, @parmType, @dataWidth, @dataScale, @parmName, @parmDescr, @specialSign, @displayFormat,
       @colWidth, @colOrder, @titleAlign, @dataAlign, @titleOrientation, @titleText
where @parm_id is null;
select case when @parm_id is null then last_insert_rowid() else @parm_id end as parm_id;
