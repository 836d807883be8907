-- The items of a printed load order with their receiving acts, containers and
-- customs declarations, in declaration and goods number order.
-- @param @loadOrder_code int
select i.recAct_code as receivingAct_code, i.contractNo, i.packet_code, i.package_code, i.cstmDeclDoc_code,
       i.agreement_code as contract_code, i.loiWghtGr as loiWeightGross, i.loiWghtNt as loiWeightNett,
       i.loiTtlLng as loiTotalLength, i.loiTtlVlm as loiTotalVolume, i.loiPkgCnt as loiPackageCount,
       i.package_rshort, i.loiPktCnt as loiPacketCount, i.packet_rshort, i.recAct_number as receivingActNumber,
       i.recAct_date as receivingActDate, i.waybillNumber, i.waybillDate, i.carrierNumber, i.containerN,
       i.containerT, i.containerS, i.containerF, i.contSeal, i.contWght, i.cstmDocNumber, i.cstmDocType_code,
       null as cstmMode_code, i.cstmDeclCargo_SN, i.agrNumber as contractNumber, i.splace_name as sPlaces, i.stack,
       i.cstmRegDoc as cstmRegDocs, i.orderNo as orderNumbers, i.cargoSizeS as cargoSizes, i.cargoMark as cargoMarks,
       null as colorMarks, i.deliveryLot as lot, null as cargo_IMOcode
from vexpLoadOrderItem i
where i.loadOrder_code = @loadOrder_code
order by i.cstmDocNumber, i.cstmDeclCargo_SN, i.loItem_SN;
