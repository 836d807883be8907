select 1 as loadOrder_status, date(getdate()) || ' 00:00:00' as loadOrder_date;
-- The values a new load order starts with: a draft dated today.
-- @resultset
-- @column loadOrder_status int
-- @column loadOrder_date datetime
