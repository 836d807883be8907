select loItem_id, loadOrder_code, loItem_status, loItem_SN, recAct_code, recAct_number, recAct_date, waybillNumber,
       waybillDate, carrierNumber, raItem_code, raItem_SN, containerN, containerT, contWght, contSeal, containerF,
       containerS, cargo_code, cargo_rshort, cargo_rname, cargoDescr, splace_code, splace_name, storage_code,
       storage_name, stack, raiComWghtGr, raiComWghtNt, raiComTtlLng, raiComTtlVlm, raiComPktCnt, raiComPkgCnt,
       packet_code, packet_rshort, packet_rname, package_code, package_rshort, package_rname, agrService_code,
       comerCargo_code, comerCargo_nativeCode, comerCargo_name, agreement_code, agrNumber, agrStartDate,
       cstmDeclDoc_code, cstmDocType_code, cstmDocNumber, cstmRegDoc, cstmDeclCargo_code, cstmDeclCargo_SN,
       cstmCargo_code, cstmDeclCargo_descr, contractNo, contractAppendix, specificationNo, orderNo, orderDate,
       orderRow, certificateNo, certificateDate, certificateRow, markingFactory, markingClient, markingBarCode,
       markingOnBoard, maikingPlace, maikingPart, deliveryNo, deliveryRow, deliveryTerm_code, deliveryPlace,
       deliveryLot, cargoStandart, cargoQuality, cargoMark, tareWeight, refuseWeight, waybillWeight, refusePercent,
       cargoSizeT1, cargoSizeT2, cargoSizeW1, cargoSizeW2, cargoSizeL1, cargoSizeL2, cargoSizeS, remark, remark2,
       damageDescr, ID_SHPR, ID_STVDR, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm, nshWghtGr,
       nshWghtNt, nshPktCnt, nshPkgCnt, nshTtlLng, nshTtlVlm, exstWghtGr, exstWghtNt, exstPktCnt, exstPkgCnt,
       exstTtlLng, exstTtlVlm
from vexpLoadOrderItem
where loadOrder_code = @loadOrder_code
order by loItem_SN, loItem_id;
-- The items of one load order with their receiving act items, what of each is
-- not yet on a bill and what the act still has for it.
-- @param @loadOrder_code int
-- @resultset
-- @column loItem_id int
-- @column loadOrder_code int
-- @column loItem_status int
-- @column loItem_SN int
-- @column recAct_code int
-- @column recAct_number nvarchar(15)
-- @column recAct_date datetime
-- @column waybillNumber nvarchar(30)
-- @column waybillDate datetime
-- @column carrierNumber nvarchar(30)
-- @column raItem_code int
-- @column raItem_SN int
-- @column containerN nvarchar(30)
-- @column containerT nvarchar(5)
-- @column contWght decimal(6,2)
-- @column contSeal nvarchar(40)
-- @column containerF decimal(4,2)
-- @column containerS nvarchar(2)
-- @column cargo_code int
-- @column cargo_rshort nvarchar(32)
-- @column cargo_rname nvarchar(255)
-- @column cargoDescr nvarchar(255)
-- @column splace_code int
-- @column splace_name nvarchar(30)
-- @column storage_code int
-- @column storage_name nvarchar(30)
-- @column stack nvarchar(10)
-- @column raiComWghtGr decimal(12,3)
-- @column raiComWghtNt decimal(12,3)
-- @column raiComTtlLng decimal(12,3)
-- @column raiComTtlVlm decimal(12,3)
-- @column raiComPktCnt int
-- @column raiComPkgCnt int
-- @column packet_code int
-- @column packet_rshort nvarchar(32)
-- @column packet_rname nvarchar(255)
-- @column package_code int
-- @column package_rshort nvarchar(32)
-- @column package_rname nvarchar(255)
-- @column agrService_code int
-- @column comerCargo_code int
-- @column comerCargo_nativeCode nvarchar(20)
-- @column comerCargo_name nvarchar(32)
-- @column agreement_code int
-- @column agrNumber nvarchar(20)
-- @column agrStartDate datetime
-- @column cstmDeclDoc_code int
-- @column cstmDocType_code nvarchar(3)
-- @column cstmDocNumber nvarchar(23)
-- @column cstmRegDoc nvarchar(10)
-- @column cstmDeclCargo_code int
-- @column cstmDeclCargo_SN int
-- @column cstmCargo_code nvarchar(12)
-- @column cstmDeclCargo_descr nvarchar(255)
-- @column contractNo nvarchar(60)
-- @column contractAppendix nvarchar(60)
-- @column specificationNo nvarchar(60)
-- @column orderNo nvarchar(60)
-- @column orderDate datetime
-- @column orderRow nvarchar(60)
-- @column certificateNo nvarchar(60)
-- @column certificateDate nvarchar(60)
-- @column certificateRow nvarchar(60)
-- @column markingFactory nvarchar(60)
-- @column markingClient nvarchar(60)
-- @column markingBarCode nvarchar(60)
-- @column markingOnBoard nvarchar(60)
-- @column maikingPlace nvarchar(60)
-- @column maikingPart nvarchar(60)
-- @column deliveryNo nvarchar(60)
-- @column deliveryRow nvarchar(60)
-- @column deliveryTerm_code nchar(3)
-- @column deliveryPlace nvarchar(100)
-- @column deliveryLot nvarchar(60)
-- @column cargoStandart nvarchar(60)
-- @column cargoQuality nvarchar(60)
-- @column cargoMark nvarchar(60)
-- @column tareWeight decimal(12,3)
-- @column refuseWeight decimal(12,3)
-- @column waybillWeight decimal(12,3)
-- @column refusePercent decimal(4,2)
-- @column cargoSizeT1 nvarchar(60)
-- @column cargoSizeT2 nvarchar(60)
-- @column cargoSizeW1 nvarchar(60)
-- @column cargoSizeW2 nvarchar(60)
-- @column cargoSizeL1 nvarchar(60)
-- @column cargoSizeL2 nvarchar(60)
-- @column cargoSizeS nvarchar(60)
-- @column remark nvarchar(255)
-- @column remark2 nvarchar(255)
-- @column damageDescr ntext
-- @column ID_SHPR nvarchar(38)
-- @column ID_STVDR nvarchar(38)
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
-- @column exstWghtGr decimal(18,3)
-- @column exstWghtNt decimal(18,3)
-- @column exstPktCnt int
-- @column exstPkgCnt int
-- @column exstTtlLng decimal(18,3)
-- @column exstTtlVlm decimal(18,3)
