select ulItem_id, underloadList_code, loItem_code, uliWghtGr, uliWghtNt, uliPktCnt, uliPkgCnt, uliTtlLng, uliTtlVlm, loadOrder_code, loadOrder_number, loadOrder_date, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm, avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm
from vexpUnderloadListItem
where underloadList_code = @underloadList_code
order by loadOrder_number, loItem_code;
-- The items of one underload list with their load order items.
-- @param @underloadList_code int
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
