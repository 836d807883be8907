-- The parameters of one entity, or of every entity when none is named.
-- @param @entity_code int
-- @resultset
-- @column entity_code int not null
-- @column parm_id int identity
-- @column parmName nvarchar(128)
-- @column parmDescr nvarchar(255)
-- @column parmType nvarchar(30)
-- @column dataWidth int
-- @column dataScale int
-- @column specialSign int
-- @column displayFormat nvarchar(60)
-- @column colWidth int
-- @column colOrder int
-- @column titleAlign nchar(1)
-- @column dataAlign nchar(1)
-- @column titleOrientation nchar(1)
-- @column titleText nvarchar(255)
select entity_code, parm_id, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, displayFormat,
       colWidth, colOrder, titleAlign, dataAlign, titleOrientation, titleText
from qvEntityParms
where @entity_code is null or entity_code = @entity_code
order by entity_code, colOrder, parm_id;
