-- The cargo items of one receiving act in their order.
-- @param @recAct_code int
select * from vexpRaItem where recAct_code = @recAct_code order by raItem_SN, raItem_id;
