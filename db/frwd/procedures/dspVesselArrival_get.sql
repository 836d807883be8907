select arrival_id, arrivalStatus, flag_a2code, flag_rname, flag_ename, vehicle_ename, vehicle_rname, arive_date,
       sailing_date, manifest_date, genAct_date, driverName, vehicleOwner_code, vehicleOwner_ename,
       vehicleOwner_rname, expAgent_code, expAgent_ename, expAgent_rname, impAgent_code, impAgent_ename,
       impAgent_rname, expFolderNumber, impFolderNumber
from vdspVesselArrival
where arrival_id = @arrival_id;
-- One vessel call with the flag's names.
-- @param @arrival_id int
-- @resultset
-- @column arrival_id int
-- @column arrivalStatus int
-- @column flag_a2code char(2)
-- @column flag_rname nvarchar(100)
-- @column flag_ename nvarchar(100)
-- @column vehicle_ename nvarchar(30)
-- @column vehicle_rname nvarchar(30)
-- @column arive_date datetime
-- @column sailing_date datetime
-- @column manifest_date datetime
-- @column genAct_date datetime
-- @column driverName nvarchar(100)
-- @column vehicleOwner_code int
-- @column vehicleOwner_ename nvarchar(100)
-- @column vehicleOwner_rname nvarchar(100)
-- @column expAgent_code int
-- @column expAgent_ename nvarchar(100)
-- @column expAgent_rname nvarchar(100)
-- @column impAgent_code int
-- @column impAgent_ename nvarchar(100)
-- @column impAgent_rname nvarchar(100)
-- @column expFolderNumber nvarchar(15)
-- @column impFolderNumber nvarchar(15)
