-- The variables of a group.
-- @param @ucode int
-- @resultset
-- @column variable_id int identity
-- @column ucode int not null
-- @column varName nvarchar(60) not null
-- @column varValue ntext
-- @column varDescr nvarchar(60)
select variable_id, ucode, varName, varValue, varDescr
from qvUVariables
where ucode = @ucode
order by varName;
