-- @resultset
-- @column entity_id int identity
-- @column ecName nvarchar(128)
-- @column dataDescr nvarchar(255)
-- @column defaultFilter int
-- @column owner nvarchar(128)
-- @column entType nvarchar(4)
-- @column entName nvarchar(128)
-- @column entDescr nvarchar(255)
-- @column entTitle nvarchar(255)
-- @column entDLL nvarchar(255)
-- @column entGUID nvarchar(38)
-- @column browseDLL nvarchar(255)
-- @column browseGUID nvarchar(38)
select entity_id, ecName, dataDescr, defaultFilter, owner, entType, entName, entDescr, entTitle, entDLL, entGUID,
       browseDLL, browseGUID
from qvEntities
order by entity_id;
