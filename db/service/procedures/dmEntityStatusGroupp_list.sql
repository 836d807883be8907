-- The status groups of an entity.
-- @param @entity_code int
-- @resultset
-- @column statusGroupp_id int identity
-- @column entity_code int
-- @column parm_code int
-- @column statusGrouppTitle nvarchar(30)
-- @column statusGrouppDescr nvarchar(255)
-- @column img_code int
-- @column statusGrouppSign int
select statusGroupp_id, entity_code, parm_code, statusGrouppTitle, statusGrouppDescr, img_code, statusGrouppSign
from qvEntityStatusGroupps
where entity_code = @entity_code
order by statusGroupp_id;
