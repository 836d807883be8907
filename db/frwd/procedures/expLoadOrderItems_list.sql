select loItem_id, loadOrder_code, loItem_status, loItem_SN, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm, nshWghtGr, nshWghtNt, nshPktCnt, nshPkgCnt, nshTtlLng, nshTtlVlm, exstWghtGr, exstWghtNt, exstPktCnt, exstPkgCnt, exstTtlLng, exstTtlVlm
from vexpLoadOrderItem
where loadOrder_code = @loadOrder_code
order by loItem_SN, loItem_id;
-- The items of one load order with what of each is not yet on a bill.
-- @param @loadOrder_code int
-- @resultset
-- @column loItem_id int
-- @column loadOrder_code int
-- @column loItem_status int
-- @column loItem_SN int
-- @column raItem_code int
-- @column loiWghtGr decimal(12,3)
-- @column loiWghtNt decimal(12,3)
-- @column loiPktCnt int
-- @column loiPkgCnt int
-- @column loiTtlLng decimal(12,3)
-- @column loiTtlVlm decimal(12,3)
-- @column nshWghtGr decimal(12,3)
-- @column nshWghtNt decimal(12,3)
-- @column nshPktCnt int
-- @column nshPkgCnt int
-- @column nshTtlLng decimal(12,3)
-- @column nshTtlVlm decimal(12,3)
-- @column exstWghtGr decimal(12,3)
-- @column exstWghtNt decimal(12,3)
-- @column exstPktCnt int
-- @column exstPkgCnt int
-- @column exstTtlLng decimal(12,3)
-- @column exstTtlVlm decimal(12,3)
