select exp_bll_items_id, bll_code, loItem_code, bliWghtGr, bliWghtNt, bliPktCnt, bliPkgCnt, bliTtlLng, bliTtlVlm, loadOrder_code, loadOrder_number, loadOrder_date, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm, avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm
from vexpBll2loItem
where bll_code = @bll_code
order by loadOrder_number, loItem_code;
-- The load order items of one bill with what of each is still on no bill.
-- @param @bll_code int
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
