-- The variables of the caller's group.
-- @resultset
-- @column variable_id int identity
-- @column ucode int not null
-- @column varGUID nvarchar(38)
-- @column varName nvarchar(30) not null
-- @column varDescr nvarchar(255)
-- @column varType_code int
-- @column varOrigin_type int
-- @column varType_name nvarchar(30)
-- @column varPrecision int
-- @column uVarValue ntext
-- @column varScale int
-- @column uVarPerm int
select v.variable_id, v.ucode, v.varGUID, v.varName, v.varDescr, v.varType_code,
       t.varOrigin_type, t.varType_name, t.varPrecision, v.varValue as uVarValue, t.varScale, v.uVarPerm
from qvUVariables v
join qvUsers u on u.gid = v.ucode
left join qvVarTypes t on t.varType_id = v.varType_code
where u.srvName = suser_sname()
order by v.varName;
