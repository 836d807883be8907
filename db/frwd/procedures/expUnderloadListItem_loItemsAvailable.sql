select null as ulItem_id, null as underloadList_code, loItem_code,
       avlWghtGr as uliWghtGr, avlWghtNt as uliWghtNt, avlPktCnt as uliPktCnt, avlPkgCnt as uliPkgCnt, avlTtlLng as uliTtlLng, avlTtlVlm as uliTtlVlm,
       loadOrder_code, loadOrder_number, loadOrder_date, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm,
       avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm
from vexpLoadOrderItemAvailable
where loadOrder_code = @loadOrder_code
  and (avlWghtGr > 0 or avlWghtNt > 0 or avlPktCnt > 0 or avlPkgCnt > 0)
order by loItem_code;
-- The items of one load order with quantities not yet on any bill, proposed as
-- the quantities left behind.
-- @param @loadOrder_code int
-- @resultset
-- @column ulItem_id int
-- @column underloadList_code int
-- @column loItem_code int
-- @column uliWghtGr decimal(12,3)
-- @column uliWghtNt decimal(12,3)
-- @column uliPktCnt int
-- @column uliPkgCnt int
-- @column uliTtlLng decimal(12,3)
-- @column uliTtlVlm decimal(12,3)
-- @column loadOrder_code int
-- @column loadOrder_number nvarchar(10)
-- @column loadOrder_date datetime
-- @column raItem_code int
-- @column loiWghtGr decimal(12,3)
-- @column loiWghtNt decimal(12,3)
-- @column loiPktCnt int
-- @column loiPkgCnt int
-- @column loiTtlLng decimal(12,3)
-- @column loiTtlVlm decimal(12,3)
-- @column avlWghtGr decimal(12,3)
-- @column avlWghtNt decimal(12,3)
-- @column avlPktCnt int
-- @column avlPkgCnt int
-- @column avlTtlLng decimal(12,3)
-- @column avlTtlVlm decimal(12,3)
