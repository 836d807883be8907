select bllGood_id, bll_code, bllGoodsDescr, man_goodsDescr, cargoMark, cargoSizeS, blgWghtGr, blgWghtNt, blgTtlLng, blgTtlVlm, blgPktCnt, blgPkgCnt, packet_code, packet_ename, package_code, package_ename, colorMark, origin, brand, unitOfQuantity
from vexpBllGood
where bll_code = @bll_code
order by bllGood_id;
-- The goods lines of one bill with the names of their packing.
-- @param @bll_code int
-- @resultset
-- @column bllGood_id int
-- @column bll_code int
-- @column bllGoodsDescr ntext
-- @column man_goodsDescr ntext
-- @column cargoMark nvarchar(60)
-- @column cargoSizeS nvarchar(60)
-- @column blgWghtGr decimal(12,3)
-- @column blgWghtNt decimal(12,3)
-- @column blgTtlLng decimal(12,3)
-- @column blgTtlVlm decimal(12,3)
-- @column blgPktCnt int
-- @column blgPkgCnt int
-- @column packet_code int
-- @column packet_ename nvarchar(255)
-- @column package_code int
-- @column package_ename nvarchar(255)
-- @column colorMark nvarchar(255)
-- @column origin nvarchar(255)
-- @column brand nvarchar(255)
-- @column unitOfQuantity nvarchar(10)
