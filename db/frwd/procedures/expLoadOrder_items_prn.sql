-- The items of a printed load order with their receiving acts, containers and
-- customs declarations.
-- @param @loadOrder_code int
select rai.recAct_code as receivingAct_code, rai.contractNo, loi.packet_code, loi.package_code, rai.cstmDeclDoc_code,
       rai.agreement_code as contract_code, loi.loiWghtGr as loiWeightGross, loi.loiWghtNt as loiWeightNett,
       loi.loiTtlLng as loiTotalLength, loi.loiTtlVlm as loiTotalVolume, loi.loiPkgCnt as loiPackageCount,
       pg.packet_rshort as package_rshort, loi.loiPktCnt as loiPacketCount, pt.packet_rshort,
       rai.recAct_number as receivingActNumber, rai.recAct_date as receivingActDate, rai.waybillNumber, rai.waybillDate,
       rai.carrierNumber, rai.containerN, rai.containerT, rai.containerS, rai.containerF, rai.contSeal, rai.contWght,
       rai.cstmDocNumber, rai.cstmDocType_code, null as cstmMode_code, rai.cstmDeclCargo_SN,
       rai.agrNumber as contractNumber, rai.splace_name as sPlaces, rai.stack, rai.cstmRegDoc as cstmRegDocs,
       rai.orderNo as orderNumbers, rai.cargoSizeS as cargoSizes, rai.cargoMark as cargoMarks, null as colorMarks,
       rai.deliveryLot as lot, null as cargo_IMOcode
from expLoadOrderItem loi
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
left join refPacket pt on pt.packet_id = loi.packet_code
left join refPacket pg on pg.packet_id = loi.package_code
where loi.loadOrder_code = @loadOrder_code
order by rai.cstmDocNumber, rai.cstmDeclCargo_SN;
