-- @resultset
-- @column masterEntity_code int not null
-- @column detailEntity_code int not null
-- @column masterParm_code int not null
-- @column detailParm_code int not null
select r.masterEntity_code, r.detailEntity_code, p.masterParm_code, p.detailParm_code
from qvRelationParms p
join qvRelations r on r.relation_id = p.relation_code
order by r.relation_id, p.masterParm_code;
