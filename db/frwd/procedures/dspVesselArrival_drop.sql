delete from dspVesselArrival where arrival_id = @arrival_id;
select 1 as result;
-- Deletes the call; answers 1.
-- @param @arrival_id int
-- @resultset
-- @column result int not null
