-- The items of one receiving act that load orders ship from, each with the
-- first of those load orders: such items stay on the act.
-- @param @recAct_code int
-- @resultset
-- @column raItem_id int
-- @column loadOrder_number nvarchar(10)
select i.raItem_code as raItem_id, min(o.loadOrder_number) as loadOrder_number
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
join expRaItem r on r.raItem_id = i.raItem_code
where r.recAct_code = @recAct_code
group by i.raItem_code
order by i.raItem_code;
