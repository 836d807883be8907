select null as ulItem_id, null as underloadList_code, loItem_code,
       max(avlWghtGr, 0) as uliWghtGr, max(avlWghtNt, 0) as uliWghtNt, max(avlPktCnt, 0) as uliPktCnt, max(avlPkgCnt, 0) as uliPkgCnt, max(avlTtlLng, 0) as uliTtlLng, max(avlTtlVlm, 0) as uliTtlVlm,
       loadOrder_code, loadOrder_number, loadOrder_date, raItem_code, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm,
       avlWghtGr, avlWghtNt, avlPktCnt, avlPkgCnt, avlTtlLng, avlTtlVlm,
       recAct_code, recAct_number, recAct_date, cstmDeclDoc_code, cstmDocNumber, cstmDocType_code, contractNo, packet_code, package_code, waybillNumber, waybillDate, carrierNumber, containerN, containerT, containerS, containerF, contSeal, contWght, arive_date
from vexpLoItemLink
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
-- @column recAct_code int
-- @column recAct_number nvarchar(15)
-- @column recAct_date datetime
-- @column cstmDeclDoc_code int
-- @column cstmDocNumber nvarchar(23)
-- @column cstmDocType_code nvarchar(3)
-- @column contractNo nvarchar(60)
-- @column packet_code int
-- @column package_code int
-- @column waybillNumber nvarchar(30)
-- @column waybillDate datetime
-- @column carrierNumber nvarchar(30)
-- @column containerN nvarchar(30)
-- @column containerT nvarchar(5)
-- @column containerS nvarchar(2)
-- @column containerF decimal(4,2)
-- @column contSeal nvarchar(40)
-- @column contWght decimal(6,2)
-- @column arive_date datetime
