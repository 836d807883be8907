-- The goods lines of a printed bill of lading.
-- @param @bll_id int
select g.bllGood_id as bllGoods_id, g.bll_code, g.bllGoodsDescr as goodsDescr, g.man_goodsDescr,
       g.blgWghtGr as weightGross, g.blgWghtNt as weigthNett, g.blgTtlLng as totalLength, g.blgTtlVlm as totalVolume,
       li.unitOfQuantity, g.blgPktCnt as packetCount, g.packet_code, pt.packet_ename, g.blgPkgCnt as packageCount,
       g.package_code, pg.packet_ename as package_ename, g.colorMark, g.origin, g.brand, g.cargoSizeS, g.cargoMark
from expBllGoods g
join expBll b on b.bll_id = g.bll_code
left join expLoadInstruction li on li.loadInst_id = b.loadInst_code
left join refPacket pt on pt.packet_id = g.packet_code
left join refPacket pg on pg.packet_id = g.package_code
where g.bll_code = @bll_id
order by g.bllGood_id;
