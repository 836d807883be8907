select loadInst_id, loadInst_number, loadInst_date, arrival_code, vehicle_ename, arive_date, shipper_code,
       shipper_rname
from vexpLoadInstruction
where (@arrival_code is null or arrival_code = @arrival_code)
  and (@loadInst_id is null or loadInst_id = @loadInst_id)
order by loadInst_date, loadInst_number;
-- The load instructions of a vessel call, or the one with this key; every
-- instruction when neither is given.
-- @param @arrival_code int
-- @param @loadInst_id int
-- @resultset
-- @column loadInst_id int
-- @column loadInst_number nvarchar(10)
-- @column loadInst_date datetime
-- @column arrival_code int
-- @column vehicle_ename nvarchar(30)
-- @column arive_date datetime
-- @column shipper_code int
-- @column shipper_rname nvarchar(100)
