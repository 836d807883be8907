-- @resultset
-- @column varType_id int identity
-- @column varType_name nvarchar(30) not null
-- @column varOrigin_type int
-- @column varType_descr nvarchar(255)
-- @column varEditorDLL nvarchar(255)
-- @column varEditorGUID nvarchar(38)
-- @column varType_rem nvarchar(255)
select varType_id, varType_name, varOrigin_type, varType_descr, varEditorDLL, varEditorGUID, varType_rem
from qvVarTypes
order by varType_id;
