-- The statuses of an entity, in their order within each group.
-- @param @entity_code int
-- @resultset
-- @column status_id int identity
-- @column statusGroupp_code int
-- @column parm_code int
-- @column entity_code int
-- @column statusCondition nvarchar(255)
-- @column statusTitle nvarchar(32)
-- @column statusHint nvarchar(64)
-- @column statusDescr nvarchar(255)
-- @column lineColor int
-- @column img_code int
-- @column statusSortOrder int
-- @column statusSpecialSign int
select status_id, statusGroupp_code, parm_code, entity_code, statusCondition, statusTitle, statusHint, statusDescr,
       lineColor, img_code, statusSortOrder, statusSpecialSign
from qvEntityStatuses
where entity_code = @entity_code
order by statusGroupp_code, statusSortOrder, status_id;
