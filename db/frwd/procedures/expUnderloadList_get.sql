select underloadList_id, underloadList_number, underloadList_date, arrival_code, vehicle_ename, vehicle_rname, arive_date
from vexpUnderloadList
where underloadList_id = @underloadList_id;
-- One underload list with its vessel call.
-- @param @underloadList_id int
-- @resultset
-- @column underloadList_id int
-- @column underloadList_number nvarchar(30)
-- @column underloadList_date datetime
-- @column arrival_code int
-- @column vehicle_ename nvarchar(30)
-- @column vehicle_rname nvarchar(30)
-- @column arive_date datetime
