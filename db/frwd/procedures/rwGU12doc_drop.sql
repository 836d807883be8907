delete from rwGU12doc where gu12doc_id = @gu12doc_id;
select 1 as result;
-- Deletes the application unless receiving acts still refer to it; answers 1.
-- @param @gu12doc_id int
-- @resultset
-- @column result int not null
