select o.loadOrder_id as loadOrder_code, o.loadOrder_number, o.loadOrder_date,
       sum(a.avlWghtGr) as wghtGr, sum(a.avlWghtNt) as wghtNt, sum(a.avlTtlLng) as ttlLng, sum(a.avlTtlVlm) as ttlVlm,
       sum(a.avlPktCnt) as pktCnt, sum(a.avlPkgCnt) as pkgCnt
from expLoadOrder o
join vexpLoadOrderItemAvailable a on a.loadOrder_code = o.loadOrder_id
where o.arrival_code = @arrival_code
group by o.loadOrder_id, o.loadOrder_number, o.loadOrder_date
having sum(a.avlWghtGr) > 0 or sum(a.avlWghtNt) > 0 or sum(a.avlPktCnt) > 0 or sum(a.avlPkgCnt) > 0
order by o.loadOrder_number;
-- The load orders of a vessel call with quantities not yet on any bill, and
-- those quantities.
-- @param @arrival_code int
-- @resultset
-- @column loadOrder_code int
-- @column loadOrder_number nvarchar(10)
-- @column loadOrder_date datetime
-- @column wghtGr decimal(12,3)
-- @column wghtNt decimal(12,3)
-- @column ttlLng decimal(12,3)
-- @column ttlVlm decimal(12,3)
-- @column pktCnt int
-- @column pkgCnt int
