-- Takes a cargo item off its act. The row stays, marked with who removed it and
-- when, so that documents made from it still find it; answers 1 and the key.
-- @param @raItem_id int
-- @resultset
-- @column result int not null
-- @column raItem_id int
update expRaItem set deleteRowUser = suser_sname(), deleteRowDate = getdate()
where raItem_id = @raItem_id and deleteRowDate is null;
select 1 as result, @raItem_id as raItem_id;
