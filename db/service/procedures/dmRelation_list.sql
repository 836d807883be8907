-- @resultset
-- @column masterEntity_code int not null
-- @column detailEntity_code int not null
-- @column relationType nvarchar(30)
select masterEntity_code, detailEntity_code, relationType
from qvRelations
order by relation_id;
