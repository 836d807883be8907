-- One entity with its catalog.
-- @param @entity_id int
-- @resultset
-- @column entity_id int identity
-- @column ec_code int
-- @column ecName nvarchar(255)
-- @column ecDescr nvarchar(255)
-- @column defaultFilter int
-- @column dataDescr nvarchar(255)
-- @column owner nvarchar(128)
-- @column entType nvarchar(4)
-- @column entName nvarchar(255)
-- @column entTitle nvarchar(255)
-- @column entDescr nvarchar(255)
-- @column entDLL nvarchar(255)
-- @column entGUID nvarchar(38)
select e.entity_id, c.ec_id as ec_code, e.ecName, c.ecDescr, e.defaultFilter, e.dataDescr, e.owner, e.entType,
       e.entName, e.entTitle, e.entDescr, e.entDLL, e.entGUID
from qvEntities e
left join qvEntityCatalogs c on c.ecName = e.ecName
where e.entity_id = @entity_id;
