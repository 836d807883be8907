-- One receiving act with the names of everything it refers to.
-- @param @recAct_id int
select * from vexpRecActCard where recAct_id = @recAct_id;
