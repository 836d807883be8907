select null as exp_bll_items_id, null as bll_code, loItem_code,
       avlWghtGr as bliWghtGr, avlWghtNt as bliWghtNt, avlPktCnt as bliPktCnt, avlPkgCnt as bliPkgCnt, avlTtlLng as bliTtlLng, avlTtlVlm as bliTtlVlm,
       loadOrder_code, loadOrder_number, loadOrder_date, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm,
       avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm
from vexpLoadOrderItemAvailable
where loadOrder_code = @loadOrder_code
  and (avlWghtGr > 0 or avlWghtNt > 0 or avlPktCnt > 0 or avlPkgCnt > 0)
order by loItem_code;
-- The items of one load order with quantities not yet on any bill; the
-- proposed bill quantities are all of them.
-- @param @loadOrder_code int
-- @resultset
-- @column exp_bll_items_id int
-- @column bll_code int
-- @column loItem_code int
-- @column bliWghtGr decimal(12,3)
-- @column bliWghtNt decimal(12,3)
-- @column bliPktCnt int
-- @column bliPkgCnt int
-- @column bliTtlLng decimal(12,3)
-- @column bliTtlVlm decimal(12,3)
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
